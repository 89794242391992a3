# The command line: vxhost's subcommands, the top of host/.
vx_host_room(cli DEPS client formats screen)
