# The file formats: deferred files, LaserJet files, PNG pictures, sixel
# images and the screens they are made from.
vx_host_room(formats)
