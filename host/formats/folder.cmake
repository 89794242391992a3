# The file formats: deferred files, LaserJet files, PNG pictures, sixel
# images and the one-bit screens they are made from.
vx_host_room(formats)
