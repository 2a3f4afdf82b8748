--------------------------------------------------------------------
-- Presettable up/down counter, 4 bits: asynchronous clear (nCL),
-- synchronous load (nLD) and count (EN, UD) on the rising edge of Ck.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Counter4 IS
  PORT( Ck,nCL,nLD,EN,UD: IN std_logic;
        P3,P2,P1,P0: IN std_logic;
        Q3,Q2,Q1,Q0: OUT std_logic;
        Tc: OUT std_logic );
END Counter4;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Counter4 IS
  SIGNAL C: unsigned(3 DOWNTO 0);
BEGIN
  PROCESS(Ck, nCL)
  BEGIN
    IF nCL /= '1' THEN
      IF nCL = '0' THEN
        C <= (OTHERS => '0');
      ELSE
        C <= (OTHERS => 'X');
      END IF;
    ELSIF rising_edge(Ck) THEN
      IF nLD = '0' THEN
        C <= (P3, P2, P1, P0);
      ELSIF nLD = '1' AND EN = '0' THEN
        NULL;
      ELSIF nLD = '1' AND EN = '1' AND UD = '1' THEN
        C <= C + 1;
      ELSIF nLD = '1' AND EN = '1' AND UD = '0' THEN
        C <= C - 1;
      ELSE
        C <= (OTHERS => 'X');
      END IF;
    END IF;
  END PROCESS;

  -- Terminal count: all ones counting up, all zeros counting down.
  PROCESS(C, UD)
    VARIABLE H, L: std_logic;
  BEGIN
    H := '1';
    L := '1';
    FOR i IN C'RANGE LOOP
      H := H AND C(i);
      L := L AND NOT C(i);
    END LOOP;
    Tc <= (H AND UD) OR (L AND NOT UD);
  END PROCESS;

  Q3 <= C(3);
  Q2 <= C(2);
  Q1 <= C(1);
  Q0 <= C(0);
END behavioral;


