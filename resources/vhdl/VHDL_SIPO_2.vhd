--------------------------------------------------------------------
-- Serial-in parallel-out register, 2 bits: asynchronous clear (nCL);
-- each rising edge of Ck shifts I in at the top towards Q0.
-- Undefined inputs act as in the simulator: nCL as '1', I shifts
-- in as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY SiPo2 IS
  PORT( I,Ck,nCL: IN std_logic;
        Q1,Q0: OUT std_logic );
END SiPo2;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF SiPo2 IS
  SIGNAL R: std_logic_vector(1 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      R <= To_X01(I) & R(1 DOWNTO 1);
    END IF;
  END PROCESS;

  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


