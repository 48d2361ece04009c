# Sources of fts/ for the internal library.
