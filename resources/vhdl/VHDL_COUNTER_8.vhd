--------------------------------------------------------------------
-- Presettable up/down counter, 8 bits: asynchronous clear (nCL),
-- synchronous load (nLD) and count (EN, UD) on the rising edge of Ck.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY Counter8 IS
  PORT( Ck,nCL,nLD,EN,UD: IN std_logic;
        P7,P6,P5,P4,P3,P2,P1,P0: IN std_logic;
        Q7,Q6,Q5,Q4,Q3,Q2,Q1,Q0: OUT std_logic;
        Tc: OUT std_logic );
END Counter8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF Counter8 IS
  SIGNAL C: unsigned(7 DOWNTO 0);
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
        C <= (P7, P6, P5, P4, P3, P2, P1, P0);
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

  Q7 <= C(7);
  Q6 <= C(6);
  Q5 <= C(5);
  Q4 <= C(4);
  Q3 <= C(3);
  Q2 <= C(2);
  Q1 <= C(1);
  Q0 <= C(0);
END behavioral;


