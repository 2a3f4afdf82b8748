--------------------------------------------------------------------
-- D latch, transparent while EN is '1'; asynchronous active-low clear
-- (nCL) and preset (nPR).  As in the simulator, D passes as it is ('Z'
-- included), EN other than '1' holds, and an active preset or clear wins
-- over the other one undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY DlatchFF IS
  PORT( D,EN,nCL,nPR: IN std_logic;
        Q,nQ: OUT std_logic );
END DlatchFF;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF DlatchFF IS
BEGIN
  PROCESS(D, EN, nCL, nPR)
  BEGIN
    IF nCL = '0' AND nPR = '0' THEN
      Q <= 'X';
      nQ <= 'X';
    ELSIF nPR = '0' THEN
      Q <= '1';
      nQ <= '0';
    ELSIF nCL = '0' THEN
      Q <= '0';
      nQ <= '1';
    ELSIF nCL /= '1' OR nPR /= '1' THEN
      Q <= 'X';
      nQ <= 'X';
    ELSIF EN = '1' THEN
      Q <= D;
      nQ <= NOT D;
    END IF;
  END PROCESS;
END behavioral;


