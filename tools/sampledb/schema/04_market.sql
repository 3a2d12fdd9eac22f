-- Market data read by every subsystem. Periods are text (日期 yyyymmdd, 年月 yyyymm, 年季 yyyy0q, 年度 yyyy);
-- the delayed-quote objects are views of the same rows. Secondary indexes are made after the data load
-- (see 90_indexes.sql).

-- Daily quotes (M002), with the rows of the listed (TWA00) and OTC (TWC00) indices.
CREATE TABLE [dbo].[sysdbase] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [股票名稱] [nvarchar] (50) NULL,
    [開盤價] [float] NULL,
    [最高價] [float] NULL,
    [最低價] [float] NULL,
    [收盤價] [float] NULL,
    [漲跌] [float] NULL,
    [漲幅(%)] [float] NULL,
    [振幅(%)] [float] NULL,
    [成交量] [int] NULL,
    [成交金額(千)] [int] NULL,
    [總市值(億)] [float] NULL,
    [股本(百萬)] [float] NULL,
    [本益比] [float] NULL,
    CONSTRAINT [PK_sysdbase] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Daily quotes back-adjusted for stock dividends and capital reductions (M061).
CREATE TABLE [dbo].[sysdbasere] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [股票名稱] [nvarchar] (50) NULL,
    [開盤價] [float] NULL,
    [最高價] [float] NULL,
    [最低價] [float] NULL,
    [收盤價] [float] NULL,
    [漲跌] [float] NULL,
    [漲幅(%)] [float] NULL,
    [振幅(%)] [float] NULL,
    [成交量] [int] NULL,
    [成交金額(千)] [int] NULL,
    [總市值(億)] [float] NULL,
    [股本(百萬)] [float] NULL,
    [本益比] [float] NULL,
    CONSTRAINT [PK_sysdbasere] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Daily quotes back-adjusted for cash dividends too (M154).
CREATE TABLE [dbo].[sysdbasere2] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [股票名稱] [nvarchar] (50) NULL,
    [開盤價] [float] NULL,
    [最高價] [float] NULL,
    [最低價] [float] NULL,
    [收盤價] [float] NULL,
    [漲跌] [float] NULL,
    [漲幅(%)] [float] NULL,
    [振幅(%)] [float] NULL,
    [成交量] [int] NULL,
    [成交金額(千)] [int] NULL,
    [總市值(億)] [float] NULL,
    [股本(百萬)] [float] NULL,
    [本益比] [float] NULL,
    CONSTRAINT [PK_sysdbasere2] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Daily technical indicators (M080).
CREATE TABLE [dbo].[systech] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [K(9)] [float] NULL,
    [D(9)] [float] NULL,
    [RSI(10)] [float] NULL,
    [MA5] [float] NULL,
    [MA20] [float] NULL,
    CONSTRAINT [PK_systech] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Daily margin trading (M004); 資券註 "X" marks days without short selling.
CREATE TABLE [dbo].[sysdade] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [資限] [int] NULL,
    [資餘] [int] NULL,
    [資增減] [int] NULL,
    [券餘] [int] NULL,
    [券增減] [int] NULL,
    [資券相抵] [int] NULL,
    [資券註] [nvarchar] (10) NULL,
    CONSTRAINT [PK_sysdade] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Daily foreign investors (M005).
CREATE TABLE [dbo].[sysdfasion] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [外資買賣超] [int] NULL,
    [外資買賣超金額(千)] [float] NULL,
    [外資持股張數] [float] NULL,
    [外資持股市值(百萬)] [float] NULL,
    CONSTRAINT [PK_sysdfasion] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Daily investment trusts (M006); its TWA00 rows are the trading-day calendar of the chip reports.
CREATE TABLE [dbo].[systone] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [投信買賣超] [int] NULL,
    [投信買賣超金額(千)] [float] NULL,
    [投信庫存] [float] NULL,
    [投信持股市值(百萬)] [float] NULL,
    CONSTRAINT [PK_systone] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Daily dealers (M007).
CREATE TABLE [dbo].[systine] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [日期] [nvarchar] (8) NOT NULL,
    [自營商買賣超] [int] NULL,
    [自營商買賣超金額(千)] [float] NULL,
    [自營商庫存] [float] NULL,
    [自營商持股市值(百萬)] [float] NULL,
    CONSTRAINT [PK_systine] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)
) ON [PRIMARY]
GO

-- Monthly revenue (M009).
CREATE TABLE [dbo].[sysmian] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [年月] [nvarchar] (6) NOT NULL,
    [單月營收(千)] [bigint] NULL,
    [去年單月營收(千)] [bigint] NULL,
    [累計營收(千)] [bigint] NULL,
    [去年累計營收(千)] [bigint] NULL,
    CONSTRAINT [PK_sysmian] PRIMARY KEY CLUSTERED ([股票代號] ASC, [年月] ASC)
) ON [PRIMARY]
GO

-- Monthly institutional earnings estimates (M037).
CREATE TABLE [dbo].[sysfine] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [年月] [nvarchar] (6) NOT NULL,
    [機構估稅後純益(百萬)] [float] NULL,
    CONSTRAINT [PK_sysfine] PRIMARY KEY CLUSTERED ([股票代號] ASC, [年月] ASC)
) ON [PRIMARY]
GO

-- Quarterly net income (M072 before 2013, M527 from 2013: one table).
CREATE TABLE [dbo].[sysgfld] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [年季] [nvarchar] (6) NOT NULL,
    [稅後純益(千)] [float] NULL,
    [　母公司業主–稅後純益(千)] [float] NULL,
    CONSTRAINT [PK_sysgfld] PRIMARY KEY CLUSTERED ([股票代號] ASC, [年季] ASC)
) ON [PRIMARY]
GO

-- Yearly dividends and ex-rights days (M014).
CREATE TABLE [dbo].[sysm014] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [年度] [nvarchar] (4) NOT NULL,
    [除權日] [nvarchar] (8) NULL,
    [除息日] [nvarchar] (8) NULL,
    [現金股利(元)] [float] NULL,
    [股票股利合計(元)] [float] NULL,
    [除權參考價] [float] NULL,
    [除息參考價] [float] NULL,
    CONSTRAINT [PK_sysm014] PRIMARY KEY CLUSTERED ([股票代號] ASC, [年度] ASC)
) ON [PRIMARY]
GO

-- Monthly economic figures (M050); code 16800 is the banks' posted rate, per cent a year.
CREATE TABLE [dbo].[sysm050] (
    [代號] [nvarchar] (20) NOT NULL,
    [年月] [nvarchar] (6) NOT NULL,
    [數值] [float] NULL,
    CONSTRAINT [PK_sysm050] PRIMARY KEY CLUSTERED ([代號] ASC, [年月] ASC)
) ON [PRIMARY]
GO

-- Monthly quotes (M255); the TWA00 rows give the months.
CREATE TABLE [dbo].[sysm255] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [年月] [nvarchar] (6) NOT NULL,
    [開盤價] [float] NULL,
    [最高價] [float] NULL,
    [最低價] [float] NULL,
    [收盤價] [float] NULL,
    [漲幅(%)] [float] NULL,
    CONSTRAINT [PK_sysm255] PRIMARY KEY CLUSTERED ([股票代號] ASC, [年月] ASC)
) ON [PRIMARY]
GO
