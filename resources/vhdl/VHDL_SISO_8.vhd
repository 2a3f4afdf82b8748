--------------------------------------------------------------------
-- Serial-in serial-out register, 8 bits: asynchronous clear (nCL);
-- each rising edge of Ck shifts I in at the top, O is the bottom cell.
-- Undefined inputs act as in the simulator: nCL as '1', I shifts
-- in as 'X'.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY SiSo8 IS
  PORT( I,Ck,nCL: IN std_logic;
        O: OUT std_logic );
END SiSo8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF SiSo8 IS
  SIGNAL R: std_logic_vector(7 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      R <= To_X01(I) & R(7 DOWNTO 1);
    END IF;
  END PROCESS;

  O <= R(0);
END behavioral;


