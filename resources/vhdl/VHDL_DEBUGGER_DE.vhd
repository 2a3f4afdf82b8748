--------------------------------------------------------------------
-- Clock of a VEX8 micro computer on a DE board, with a debugger: the
-- clock comes from the clock scaler (ClockScalerDE, in the same
-- components file); the debugger walks the micro computer's read-out
-- (Sel/Nib select a register nibble, R0..R3 answer) and shows
--   "PC:xxxx SP:xxxx " / "A:xx B:xx C:xx  "
-- on the board's 16x2 character LCD through LcdController16x2 below.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY ClockDebuggerDE IS
  PORT( Clk50: IN std_logic;
        F4, F3, F2, F1, F0: IN std_logic;
        S2, S1, S0: IN std_logic;
        SlowEn, Pulse: IN std_logic;
        ClkOut, Led: OUT std_logic;
        nReset, StepSync: IN std_logic;
        Sel0, Sel1, Sel2, Sel3, Sel4, Nib: OUT std_logic;
        R0, R1, R2, R3: IN std_logic;
        LcdD0, LcdD1, LcdD2, LcdD3, LcdD4, LcdD5, LcdD6, LcdD7: OUT std_logic;
        LcdRW, LcdEN, LcdRS, LcdON, LcdBL: OUT std_logic );
END ClockDebuggerDE;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF ClockDebuggerDE IS
  COMPONENT ClockScalerDE IS
    PORT( Clk50: IN std_logic;
          F4, F3, F2, F1, F0: IN std_logic;
          S2, S1, S0: IN std_logic;
          SlowEn, Pulse: IN std_logic;
          ClkOut: OUT std_logic;
          Led: OUT std_logic );
  END COMPONENT;
  COMPONENT LcdController16x2 IS
    PORT( Clk: IN std_logic;
          Text: IN std_logic_vector(255 DOWNTO 0);
          D: OUT std_logic_vector(7 DOWNTO 0);
          RW, EN, RS, PowerOn, BackLight: OUT std_logic );
  END COMPONENT;

  -- Read-out selections: PC high, PC low, SP high, SP low, A, B, C.
  TYPE TSelections IS ARRAY (0 TO 6) OF std_logic_vector(4 DOWNTO 0);
  CONSTANT Selection: TSelections := ("00000", "00001", "00010", "00011", "00100", "10000", "10001");
  TYPE TBytes IS ARRAY (0 TO 6) OF std_logic_vector(7 DOWNTO 0);
  SIGNAL Bytes: TBytes := (OTHERS => x"00");
  SIGNAL Reg: natural RANGE 0 TO 6 := 0;
  SIGNAL High: std_logic := '0';
  SIGNAL Settle: unsigned(5 DOWNTO 0) := (OTHERS => '0');
  SIGNAL Text: std_logic_vector(255 DOWNTO 0);
  SIGNAL Data: std_logic_vector(7 DOWNTO 0);

  FUNCTION Ch(c: character) RETURN std_logic_vector IS
  BEGIN
    RETURN std_logic_vector(to_unsigned(character'pos(c), 8));
  END Ch;

  FUNCTION Hex(n: std_logic_vector(3 DOWNTO 0)) RETURN std_logic_vector IS
  BEGIN
    IF unsigned(n) < 10 THEN
      RETURN std_logic_vector(to_unsigned(48, 8) + unsigned(n));
    ELSE
      RETURN std_logic_vector(to_unsigned(55, 8) + unsigned(n));
    END IF;
  END Hex;

  FUNCTION Hex2(b: std_logic_vector(7 DOWNTO 0)) RETURN std_logic_vector IS
  BEGIN
    RETURN Hex(b(7 DOWNTO 4)) & Hex(b(3 DOWNTO 0));
  END Hex2;
BEGIN
  Scaler: ClockScalerDE PORT MAP ( Clk50, F4, F3, F2, F1, F0, S2, S1, S0, SlowEn, Pulse, ClkOut, Led );

  Sel0 <= Selection(Reg)(0);
  Sel1 <= Selection(Reg)(1);
  Sel2 <= Selection(Reg)(2);
  Sel3 <= Selection(Reg)(3);
  Sel4 <= Selection(Reg)(4);
  Nib <= High;

  -- One nibble every 64 clocks: select, let it settle, take it.
  PROCESS(Clk50)
  BEGIN
    IF rising_edge(Clk50) THEN
      Settle <= Settle + 1;
      IF Settle = "111111" THEN
        FOR i IN 0 TO 6 LOOP
          IF i = Reg THEN
            IF High = '1' THEN
              Bytes(i)(7 DOWNTO 4) <= R3 & R2 & R1 & R0;
            ELSE
              Bytes(i)(3 DOWNTO 0) <= R3 & R2 & R1 & R0;
            END IF;
          END IF;
        END LOOP;
        IF High = '1' THEN
          High <= '0';
          IF Reg = 6 THEN
            Reg <= 0;
          ELSE
            Reg <= Reg + 1;
          END IF;
        ELSE
          High <= '1';
        END IF;
      END IF;
    END IF;
  END PROCESS;

  Text <= Ch('P') & Ch('C') & Ch(':') & Hex2(Bytes(0)) & Hex2(Bytes(1)) & Ch(' ') &
          Ch('S') & Ch('P') & Ch(':') & Hex2(Bytes(2)) & Hex2(Bytes(3)) & Ch(' ') &
          Ch('A') & Ch(':') & Hex2(Bytes(4)) & Ch(' ') &
          Ch('B') & Ch(':') & Hex2(Bytes(5)) & Ch(' ') &
          Ch('C') & Ch(':') & Hex2(Bytes(6)) & Ch(' ') & Ch(' ');

  Lcd: LcdController16x2 PORT MAP ( Clk50, Text, Data, LcdRW, LcdEN, LcdRS, LcdON, LcdBL );
  LcdD0 <= Data(0);
  LcdD1 <= Data(1);
  LcdD2 <= Data(2);
  LcdD3 <= Data(3);
  LcdD4 <= Data(4);
  LcdD5 <= Data(5);
  LcdD6 <= Data(6);
  LcdD7 <= Data(7);
END behavioral;

--------------------------------------------------------------------
-- 16x2 character LCD (HD44780 kind, 8-bit bus, write only) at 50 MHz:
-- after the power-on wait it sets the display up, then writes both lines
-- of Text (32 characters, the first in bits 255..248) over and over.
--------------------------------------------------------------------
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY LcdController16x2 IS
  PORT( Clk: IN std_logic;
        Text: IN std_logic_vector(255 DOWNTO 0);
        D: OUT std_logic_vector(7 DOWNTO 0);
        RW, EN, RS, PowerOn, BackLight: OUT std_logic );
END LcdController16x2;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF LcdController16x2 IS
  -- Function set (8 bits, 2 lines) three times, display on, clear, entry mode.
  TYPE TSetup IS ARRAY (0 TO 5) OF std_logic_vector(7 DOWNTO 0);
  CONSTANT Setup: TSetup := (x"38", x"38", x"38", x"0C", x"01", x"06");
  CONSTANT PowerOnWait: natural := 1000000;  -- 20 ms
  CONSTANT SetupWait: natural := 250000;     -- 5 ms
  CONSTANT WriteWait: natural := 2500;       -- 50 us
  CONSTANT Edge: natural := 50;              -- 1 us
  -- Steps: 0..5 set-up, 6 first line address, 7..22 its characters,
  -- 23 second line address, 24..39 its characters.
  SIGNAL Step: natural RANGE 0 TO 39 := 0;
  SIGNAL Phase: natural RANGE 0 TO 2 := 0;
  SIGNAL Delay: natural RANGE 0 TO PowerOnWait := PowerOnWait;
  SIGNAL Byte: std_logic_vector(7 DOWNTO 0);
  SIGNAL IsData: std_logic;
BEGIN
  PowerOn <= '1';
  BackLight <= '1';
  RW <= '0';

  PROCESS(Step, Text)
  BEGIN
    Byte <= x"20";
    IsData <= '1';
    IF Step <= 5 THEN
      Byte <= Setup(Step);
      IsData <= '0';
    ELSIF Step = 6 THEN
      Byte <= x"80";
      IsData <= '0';
    ELSIF Step = 23 THEN
      Byte <= x"C0";
      IsData <= '0';
    ELSE
      FOR k IN 0 TO 31 LOOP
        IF (Step < 23 AND k = Step - 7) OR (Step > 23 AND k = Step - 8) THEN
          Byte <= Text(255 - 8 * k DOWNTO 248 - 8 * k);
        END IF;
      END LOOP;
    END IF;
  END PROCESS;

  PROCESS(Clk)
  BEGIN
    IF rising_edge(Clk) THEN
      IF Delay /= 0 THEN
        Delay <= Delay - 1;
      ELSE
        CASE Phase IS
          WHEN 0 =>
            D <= Byte;
            RS <= IsData;
            EN <= '0';
            Phase <= 1;
            Delay <= Edge;
          WHEN 1 =>
            EN <= '1';
            Phase <= 2;
            Delay <= Edge;
          WHEN OTHERS =>
            EN <= '0';
            Phase <= 0;
            IF Step <= 5 THEN
              Delay <= SetupWait;
            ELSE
              Delay <= WriteWait;
            END IF;
            IF Step = 39 THEN
              Step <= 6;
            ELSE
              Step <= Step + 1;
            END IF;
        END CASE;
      END IF;
    END IF;
  END PROCESS;
END behavioral;
