# The request server is the top: it may include every folder.
vx_folder(server DEPS ANY)
