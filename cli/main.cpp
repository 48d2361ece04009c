// chmsearch: full-text search over CHM help files from a terminal.
#include "cli/command_line.h"

int main(int argc, char** argv) { return cli::RunCommandLine(argc, argv); }
