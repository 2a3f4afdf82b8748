--------------------------------------------------------------------
-- 3 to 8 decoder with active-low outputs, enabled while S0 is '1' and
-- nS1, nS2 are '0'; all outputs '1' while disabled.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY Decoder_138 IS
  PORT( A2,A1,A0,S0,nS1,nS2: IN std_logic;
        nY0,nY1,nY2,nY3,nY4,nY5,nY6,nY7: OUT std_logic );
END Decoder_138;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Decoder_138 IS
BEGIN
  PROCESS(A2, A1, A0, S0, nS1, nS2)
    VARIABLE G, A: std_logic_vector(2 DOWNTO 0);
    VARIABLE Y: std_logic_vector(7 DOWNTO 0);
  BEGIN
    G := S0 & nS1 & nS2;
    A := A2 & A1 & A0;
    CASE G IS
      WHEN "100" =>
        CASE A IS
          WHEN "000" => Y := "11111110";
          WHEN "001" => Y := "11111101";
          WHEN "010" => Y := "11111011";
          WHEN "011" => Y := "11110111";
          WHEN "100" => Y := "11101111";
          WHEN "101" => Y := "11011111";
          WHEN "110" => Y := "10111111";
          WHEN "111" => Y := "01111111";
          WHEN OTHERS => Y := "XXXXXXXX";
        END CASE;
      WHEN "000" | "001" | "010" | "011" | "101" | "110" | "111" =>
        Y := "11111111";
      WHEN OTHERS =>
        Y := "XXXXXXXX";
    END CASE;
    nY0 <= Y(0);
    nY1 <= Y(1);
    nY2 <= Y(2);
    nY3 <= Y(3);
    nY4 <= Y(4);
    nY5 <= Y(5);
    nY6 <= Y(6);
    nY7 <= Y(7);
  END PROCESS;
END behavioral;


