# A display socket that answers: listens at the path given and closes each
# connection it takes, as a session's display would accept one.  Used by the
# scripts that run an example against a stand-in dialog program.
import socket
import sys

s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
while True:
    s.accept()[0].close()
