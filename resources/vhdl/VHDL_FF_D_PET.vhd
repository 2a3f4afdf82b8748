--------------------------------------------------------------------
-- D flip-flop on the rising edge of Ck,
-- asynchronous active-low clear (nCL) and preset (nPR); both active make
-- Q and nQ unknown, as in the simulator.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY DpetFF IS
  PORT( D,Ck,nCL,nPR: IN std_logic;
        Q,nQ: OUT std_logic );
END DpetFF;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF DpetFF IS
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
    ELSIF rising_edge(Ck) THEN
      Q <= D;
      nQ <= NOT D;
    END IF;
  END PROCESS;
END behavioral;


