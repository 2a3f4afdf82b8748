--------------------------------------------------------------------
-- Parallel-in serial-out register, 4 bits: asynchronous clear (nCL) and
-- load (nLD); each rising edge of Ck shifts towards Q0, '0' entering at
-- the top.
-- Undefined inputs act as in the simulator: nCL and nLD as '1', an
-- undefined P bit is loaded as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY PiSo4 IS
  PORT( Ck,nCL,nLD: IN std_logic;
        P3,P2,P1,P0: IN std_logic;
        Q0: OUT std_logic );
END PiSo4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF PiSo4 IS
  SIGNAL R: std_logic_vector(3 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL, nLD, P3, P2, P1, P0)
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF nLD = '0' THEN
      R <= To_X01(std_logic_vector'(P3, P2, P1, P0));
    ELSIF rising_edge(Ck) THEN
      R <= '0' & R(3 DOWNTO 1);
    END IF;
  END PROCESS;

  Q0 <= R(0);
END behavioral;


