// The precompiled headers' own target needs one source to compile them with.
