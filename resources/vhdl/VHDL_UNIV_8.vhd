--------------------------------------------------------------------
-- Universal shift register, 8 bits: asynchronous clear (nCL); on the
-- rising edge of Ck, S1 S0 = 01 shifts right (Rin enters at the top),
-- 10 shifts left (Lin enters at bit 0), 11 loads P, 00 holds.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Universal8 IS
  PORT( Ck,nCL,S1,S0,Rin,Lin: IN std_logic;
        P7,P6,P5,P4,P3,P2,P1,P0: IN std_logic;
        Q7,Q6,Q5,Q4,Q3,Q2,Q1,Q0: OUT std_logic );
END Universal8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Universal8 IS
  SIGNAL R: std_logic_vector(7 DOWNTO 0);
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
          R <= Rin & R(7 DOWNTO 1);
        WHEN "10" =>
          R <= R(6 DOWNTO 0) & Lin;
        WHEN "11" =>
          R <= (P7, P6, P5, P4, P3, P2, P1, P0);
        WHEN OTHERS =>
          R <= (OTHERS => 'X');
      END CASE;
    END IF;
  END PROCESS;

  Q7 <= R(7);
  Q6 <= R(6);
  Q5 <= R(5);
  Q4 <= R(4);
  Q3 <= R(3);
  Q2 <= R(2);
  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


