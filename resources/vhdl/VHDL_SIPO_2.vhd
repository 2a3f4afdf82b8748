--------------------------------------------------------------------
-- Serial-in parallel-out register, 2 bits: asynchronous clear (nCL);
-- each rising edge of Ck shifts I in at the top towards Q0.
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
    IF nCL /= '1' THEN
      IF nCL = '0' THEN
        R <= (OTHERS => '0');
      ELSE
        R <= (OTHERS => 'X');
      END IF;
    ELSIF rising_edge(Ck) THEN
      R <= I & R(1 DOWNTO 1);
    END IF;
  END PROCESS;

  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


