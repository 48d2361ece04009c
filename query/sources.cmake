# Sources of query/ for the internal library.
