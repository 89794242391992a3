# The driver process and its request framing, and the files vxhost reads;
# the bottom of host/: it includes no other folder, of host/ or of the driver.
vx_host_room(client)
