--------------------------------------------------------------------
-- Parallel-in parallel-out register, 4 bits: asynchronous clear (nCL),
-- load of P on the rising edge of Ck.
-- Undefined inputs act as in the simulator: an undefined nCL as '1',
-- an undefined P bit is loaded as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY PiPo4 IS
  PORT( Ck,nCL: IN std_logic;
        P3,P2,P1,P0: IN std_logic;
        Q3,Q2,Q1,Q0: OUT std_logic );
END PiPo4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF PiPo4 IS
  SIGNAL R: std_logic_vector(3 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      R <= To_X01(std_logic_vector'(P3, P2, P1, P0));
    END IF;
  END PROCESS;

  Q3 <= R(3);
  Q2 <= R(2);
  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


