# The file formats: deferred files, LaserJet files, PNG pictures, sixel
# images and the screens they are made from.  Their messages quote a
# file's bytes through the client's shown_bytes.
vx_host_room(formats DEPS client)
