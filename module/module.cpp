// Library entry.
