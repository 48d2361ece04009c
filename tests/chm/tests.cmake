# Tests of chm/.
