--------------------------------------------------------------------
-- JK flip-flop on the falling edge of Ck (01 clear, 10 set, 11 toggle,
-- 00 hold), asynchronous active-low clear (nCL) and preset (nPR).
-- As in the simulator, J and K other than '1' count as '0', and an
-- active preset or clear wins over the other one undefined.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY JKnetFF IS
  PORT( J,K,Ck,nCL,nPR: IN std_logic;
        Q,nQ: OUT std_logic );
END JKnetFF;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF JKnetFF IS
  SIGNAL State: std_logic;
BEGIN
  PROCESS(Ck, nCL, nPR)
  BEGIN
    IF nCL = '0' AND nPR = '0' THEN
      State <= 'X';
    ELSIF nPR = '0' THEN
      State <= '1';
    ELSIF nCL = '0' THEN
      State <= '0';
    ELSIF nCL /= '1' OR nPR /= '1' THEN
      State <= 'X';
    ELSIF falling_edge(Ck) THEN
      IF J = '1' AND K = '1' THEN
        State <= NOT State;
      ELSIF J = '1' THEN
        State <= '1';
      ELSIF K = '1' THEN
        State <= '0';
      END IF;
    END IF;
  END PROCESS;

  Q <= State;
  nQ <= NOT State;
END behavioral;


