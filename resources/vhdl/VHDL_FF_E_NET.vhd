--------------------------------------------------------------------
-- E flip-flop on the falling edge of Ck (loads D while E is '1'),
-- asynchronous active-low clear (nCL) and preset (nPR); both active make
-- Q and nQ unknown, as in the simulator.
-- E other than '1' loads nothing.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY EnetFF IS
  PORT( D,E,Ck,nCL,nPR: IN std_logic;
        Q,nQ: OUT std_logic );
END EnetFF;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF EnetFF IS
BEGIN
  PROCESS(Ck, nCL, nPR)
  BEGIN
    IF nCL /= '1' OR nPR /= '1' THEN
      -- An active one wins over the other undefined, not over both active.
      IF nCL = '0' AND nPR /= '0' THEN
        Q <= '0';
        nQ <= '1';
      ELSIF nPR = '0' AND nCL /= '0' THEN
        Q <= '1';
        nQ <= '0';
      ELSE
        Q <= 'X';
        nQ <= 'X';
      END IF;
    ELSIF falling_edge(Ck) THEN
      IF E = '1' THEN
        Q <= D;
        nQ <= NOT D;
      END IF;
    END IF;
  END PROCESS;
END behavioral;


