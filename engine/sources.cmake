# Sources of engine/ for the internal library.
