--------------------------------------------------------------------
-- JK flip-flop on the falling edge of Ck (01 clear, 10 set, 11 toggle,
-- 00 hold), asynchronous active-low clear (nCL) and preset (nPR).
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY JKnetFF IS
  PORT( J,K,Ck,nCL,nPR: IN std_logic;
        Q,nQ: OUT std_logic );
END JKnetFF;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF JKnetFF IS
  SIGNAL State: std_logic;
BEGIN
  PROCESS(Ck, nCL, nPR)
    VARIABLE V: std_logic_vector(1 DOWNTO 0);
  BEGIN
    IF nCL /= '1' OR nPR /= '1' THEN
      IF nCL = '0' AND nPR = '1' THEN
        State <= '0';
      ELSIF nCL = '1' AND nPR = '0' THEN
        State <= '1';
      ELSE
        State <= 'X';
      END IF;
    ELSIF falling_edge(Ck) THEN
      V := J & K;
      CASE V IS
        WHEN "00" =>
          NULL;
        WHEN "01" =>
          State <= '0';
        WHEN "10" =>
          State <= '1';
        WHEN "11" =>
          State <= NOT State;
        WHEN OTHERS =>
          State <= 'X';
      END CASE;
    END IF;
  END PROCESS;

  Q <= State;
  nQ <= NOT State;
END behavioral;


