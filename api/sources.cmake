# Sources of api/ for the internal library.
