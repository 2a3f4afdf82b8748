--------------------------------------------------------------------
-- Serial-in serial-out register, 4 bits: asynchronous clear (nCL);
-- each rising edge of Ck shifts I in at the top, O is the bottom cell.
-- Undefined inputs act as in the simulator: nCL as '1', I shifts
-- in as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY SiSo4 IS
  PORT( I,Ck,nCL: IN std_logic;
        O: OUT std_logic );
END SiSo4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF SiSo4 IS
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

  O <= R(0);
END behavioral;


