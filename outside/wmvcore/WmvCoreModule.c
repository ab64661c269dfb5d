/* The shared object is the static library's exported entry point; nothing of its own. */
