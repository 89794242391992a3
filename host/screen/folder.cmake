# The VT240 screen: a terminal stream drawn as the terminal shows it.
vx_host_room(screen DEPS formats)
