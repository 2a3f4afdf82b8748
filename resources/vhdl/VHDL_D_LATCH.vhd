--------------------------------------------------------------------
-- D latch, transparent while EN is '1'; asynchronous active-low clear
-- (nCL) and preset (nPR).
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
    IF nCL = '0' AND nPR = '1' THEN
      Q <= '0';
      nQ <= '1';
    ELSIF nCL = '1' AND nPR = '0' THEN
      Q <= '1';
      nQ <= '0';
    ELSIF nCL = '1' AND nPR = '1' THEN
      IF EN = '1' THEN
        IF D = '0' OR D = '1' THEN
          Q <= D;
          nQ <= NOT D;
        ELSE
          Q <= 'X';
          nQ <= 'X';
        END IF;
      ELSIF EN /= '0' THEN
        Q <= 'X';
        nQ <= 'X';
      END IF;
    ELSE
      Q <= 'X';
      nQ <= 'X';
    END IF;
  END PROCESS;
END behavioral;


