--------------------------------------------------------------------
-- SR latch, transparent while EN is '1': S R = 01 clears, 10 sets, 00 holds;
-- asynchronous active-low clear (nCL) and preset (nPR).
-- As in the simulator, S and R other than '1' count as '0', and an active
-- preset or clear wins over the other one undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY SRlatchFF IS
  PORT( S,R,EN,nCL,nPR: IN std_logic;
        Q,nQ: OUT std_logic );
END SRlatchFF;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF SRlatchFF IS
BEGIN
  PROCESS(S, R, EN, nCL, nPR)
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
      IF S = '1' AND R = '1' THEN
        Q <= 'X';
        nQ <= 'X';
      ELSIF S = '1' THEN
        Q <= '1';
        nQ <= '0';
      ELSIF R = '1' THEN
        Q <= '0';
        nQ <= '1';
      END IF;
    END IF;
  END PROCESS;
END behavioral;


