--------------------------------------------------------------------
-- Universal shift register, 2 bits: asynchronous clear (nCL); on the
-- rising edge of Ck, S1 S0 = 01 shifts right (Rin enters at the top),
-- 10 shifts left (Lin enters at bit 0), 11 loads P, 00 holds.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Universal2 IS
  PORT( Ck,nCL,S1,S0,Rin,Lin: IN std_logic;
        P1,P0: IN std_logic;
        Q1,Q0: OUT std_logic );
END Universal2;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Universal2 IS
  SIGNAL R: std_logic_vector(1 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
    VARIABLE M: std_logic_vector(1 DOWNTO 0);
  BEGIN
    IF nCL /= '1' THEN
      IF nCL = '0' THEN
        R <= (OTHERS => '0');
      ELSE
        R <= (OTHERS => 'X');
      END IF;
    ELSIF rising_edge(Ck) THEN
      M := S1 & S0;
      CASE M IS
        WHEN "00" =>
          NULL;
        WHEN "01" =>
          R <= Rin & R(1 DOWNTO 1);
        WHEN "10" =>
          R <= R(0 DOWNTO 0) & Lin;
        WHEN "11" =>
          R <= (P1, P0);
        WHEN OTHERS =>
          R <= (OTHERS => 'X');
      END CASE;
    END IF;
  END PROCESS;

  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


