--------------------------------------------------------------------
-- Universal shift register, 2 bits: asynchronous clear (nCL); on the
-- rising edge of Ck, S1 S0 = 01 shifts right (Rin enters at the top),
-- 10 shifts left (Lin enters at bit 0), 11 loads P, 00 holds.
-- Undefined inputs act as in the simulator: nCL as '1', an undefined
-- S1 or S0 holds, undefined data enter as 'X'.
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
    IF nCL = '0' THEN
      R <= (OTHERS => '0');
    ELSIF rising_edge(Ck) THEN
      M := S1 & S0;
      CASE M IS
        WHEN "01" =>
          R <= To_X01(Rin) & R(1 DOWNTO 1);
        WHEN "10" =>
          R <= R(0 DOWNTO 0) & To_X01(Lin);
        WHEN "11" =>
          R <= To_X01(std_logic_vector'(P1, P0));
        WHEN OTHERS =>
          NULL;
      END CASE;
    END IF;
  END PROCESS;

  Q1 <= R(1);
  Q0 <= R(0);
END behavioral;


