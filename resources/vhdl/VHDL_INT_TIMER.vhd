--------------------------------------------------------------------
-- Cyclic interrupt timer: counts the rising edges of CK from 0 to Max and
-- then requests an interrupt (nINT '0') until nCINT clears it; nRES resets.
-- As in the simulator, every input is read at the rising edge of CK, the
-- count starts with the first reset and nINT is 'X' until then; an edge
-- with nRES or nCINT undefined makes nINT 'X' (nRES undefined also stops
-- the count until the next reset).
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
  SIGNAL Counting: std_logic := '0';
  SIGNAL Request: std_logic := 'X';
BEGIN
  PROCESS(CK)
    VARIABLE Wrapped: boolean;
  BEGIN
    IF rising_edge(CK) THEN
      IF nRES = '0' THEN
        Count <= (OTHERS => '0');
        Counting <= '1';
        Request <= '1';
      ELSIF nRES /= '1' THEN
        Counting <= '0';
        Request <= 'X';
      ELSE
        Wrapped := Counting = '1' AND Count >= Max;
        IF Counting = '1' THEN
          IF Wrapped THEN
            Count <= (OTHERS => '0');
          ELSE
            Count <= Count + 1;
          END IF;
        END IF;
        IF nCINT /= '0' AND nCINT /= '1' THEN
          Request <= 'X';
        ELSIF nCINT = '1' AND Wrapped THEN
          Request <= '0';
        ELSIF nCINT = '0' AND Counting = '1' THEN
          Request <= '1';
        END IF;
      END IF;
    -- A clock turning undefined stops the count (simulation only).
    -- pragma translate_off
    ELSIF CK /= '0' AND CK /= '1' THEN
      Counting <= '0';
      Request <= 'X';
    -- pragma translate_on
    END IF;
  END PROCESS;

  nINT <= Request;
END behavioral;


