--------------------------------------------------------------------
-- Serial-in parallel-out register, 4 bits: asynchronous clear (nCL);
-- each rising edge of Ck shifts I in at the top towards Q0.
-- Undefined inputs act as in the simulator: nCL as '1', I shifts
-- in as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY SiPo4 IS
  PORT( I,Ck,nCL: IN std_logic;
        Q3,Q2,Q1,Q0: OUT std_logic );
END SiPo4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF SiPo4 IS
  SIGNAL R: std_logic_vector(3 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      R <= To_X01(I) & R(3 DOWNTO 1);
    END IF;
  END PROCESS;

  Q3 <= R(3);
  Q2 <= R(2);
  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


