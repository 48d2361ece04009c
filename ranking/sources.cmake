# Sources of ranking/ for the internal library.
