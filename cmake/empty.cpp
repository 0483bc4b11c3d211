// The source of the precompiled engine headers' own target: nothing else.
