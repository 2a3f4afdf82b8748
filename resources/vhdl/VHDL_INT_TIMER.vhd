--------------------------------------------------------------------
-- Cyclic interrupt timer: counts the rising edges of CK from 0 to Max and
-- then requests an interrupt (nINT '0') until nCINT clears it; nRES resets.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY InterruptTimer IS
  PORT( CK,nRES,nCINT: IN std_logic;
        nINT: OUT std_logic;
        Max: IN unsigned(31 DOWNTO 0) );
END InterruptTimer;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF InterruptTimer IS
  SIGNAL Count: unsigned(31 DOWNTO 0) := (OTHERS => '0');
  SIGNAL Request: std_logic := '1';
BEGIN
  PROCESS(CK, nRES)
  BEGIN
    IF nRES = '0' THEN
      Count <= (OTHERS => '0');
      Request <= '1';
    ELSIF rising_edge(CK) THEN
      IF Count >= Max THEN
        Count <= (OTHERS => '0');
        IF nCINT = '1' THEN
          Request <= '0';
        END IF;
      ELSE
        Count <= Count + 1;
      END IF;
      IF nCINT = '0' THEN
        Request <= '1';
      END IF;
    END IF;
  END PROCESS;

  nINT <= Request;
END behavioral;


