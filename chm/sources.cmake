# Sources of chm/ for the internal library.
