# Tests of query/.
