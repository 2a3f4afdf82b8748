--------------------------------------------------------------------
-- Parallel-in parallel-out register, 2 bits: asynchronous clear (nCL),
-- load of P on the rising edge of Ck.
-- Undefined inputs act as in the simulator: an undefined nCL as '1',
-- an undefined P bit is loaded as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY PiPo2 IS
  PORT( Ck,nCL: IN std_logic;
        P1,P0: IN std_logic;
        Q1,Q0: OUT std_logic );
END PiPo2;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF PiPo2 IS
  SIGNAL R: std_logic_vector(1 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      R <= To_X01(std_logic_vector'(P1, P0));
    END IF;
  END PROCESS;

  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


