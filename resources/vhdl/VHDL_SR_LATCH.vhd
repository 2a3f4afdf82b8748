--------------------------------------------------------------------
-- SR latch, transparent while EN is '1': S R = 01 clears, 10 sets, 00 holds;
-- asynchronous active-low clear (nCL) and preset (nPR).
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
    IF nCL = '0' AND nPR = '1' THEN
      Q <= '0';
      nQ <= '1';
    ELSIF nCL = '1' AND nPR = '0' THEN
      Q <= '1';
      nQ <= '0';
    ELSIF nCL = '1' AND nPR = '1' THEN
      IF EN = '1' THEN
        IF S = '0' AND R = '1' THEN
          Q <= '0';
          nQ <= '1';
        ELSIF S = '1' AND R = '0' THEN
          Q <= '1';
          nQ <= '0';
        ELSIF S /= '0' OR R /= '0' THEN
          Q <= 'X';
          nQ <= 'X';
        END IF;
      END IF;
    ELSE
      Q <= 'X';
      nQ <= 'X';
    END IF;
  END PROCESS;
END behavioral;


