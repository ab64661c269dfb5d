/* The shared object is the static library's exported entry points; nothing of its own. */
