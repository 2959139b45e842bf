ECHO OFF
PROMPT $P$G
PATH C:\SYS
REM The pager the activities use opens no shell and no other file.
SET LESSSECURE=1
VORN
