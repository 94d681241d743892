-- A login role for the workstations of a clinic, with rights on the four
-- tables of the program's data base only. Run it as the administrator of the
-- PostgreSQL server, connected to the clinic's data base, AFTER
-- `zeltran-cli create-db` made the tables (as the data base's owner):
--
--   psql -d zeltran -v role=zeltran_ws -f clinic-role.sql
--
-- Then give the role a password with \password zeltran_ws (it goes into each
-- workstation user's ~/.pgpass, never into Aliases.ini).

\set ON_ERROR_STOP on
SELECT :'role' AS role \gset

CREATE ROLE :"role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT;

-- Nothing else in the data base: no new tables, no other schema's objects.
REVOKE ALL ON DATABASE :"DBNAME" FROM PUBLIC;
GRANT CONNECT ON DATABASE :"DBNAME" TO :"role";
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO :"role";

-- Subjects, personal details, tests and trials: read, add, change, delete.
GRANT SELECT, INSERT, UPDATE, DELETE
  ON public."NAMES", public.personal, public."TESTS", public."TRIALS"
  TO :"role";
-- The trials' append-order key comes from the table's own sequence.
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO :"role";
