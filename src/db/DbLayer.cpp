// The data base layer: the table store behind the program.
