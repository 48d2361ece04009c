# Sources of topics/ for the internal library.
