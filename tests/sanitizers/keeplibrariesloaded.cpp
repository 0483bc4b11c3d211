// Sanitizer builds only: libraries the engine loads at run time (render
// system and codec plugins, the GL driver the render system pulls in) stay
// mapped until the process ends.
//
// LeakSanitizer looks for pointers to each heap block in the memory of every
// library still mapped when the program exits. When Ogre unloads a plugin,
// or the GL loader drops its driver, the globals that held the library's
// heap blocks go away with it: every block they pointed to is then reported
// as a leak from "<unknown module>", which no report can name and no
// suppression can match. Keeping the libraries mapped makes the check see
// what the release build sees, and anything truly lost is still reported
// with a full stack.
//
// This definition takes the place of the C library's dlclose for the whole
// process (the executable comes first in symbol lookup); a library's handle
// simply stays valid, and loading it again returns the same one.
extern "C" int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
