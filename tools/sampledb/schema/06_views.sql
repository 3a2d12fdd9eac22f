-- Views of the main database: the delayed-quote objects the request road reads, and the main database's
-- face of the custom table that lives in D06.

CREATE VIEW [dbo].[sysdbaseQuote] AS SELECT * FROM [dbo].[sysdbase]
GO
CREATE VIEW [dbo].[sysdbasereQuote] AS SELECT * FROM [dbo].[sysdbasere]
GO
CREATE VIEW [dbo].[sysdbasereQuote2] AS SELECT * FROM [dbo].[sysdbasere2]
GO
CREATE VIEW [dbo].[systechQuote] AS SELECT * FROM [dbo].[systech]
GO

CREATE TABLE D06.dbo.sysw001 (
    [日期] [nvarchar] (8) NOT NULL,
    [股票代號] [nvarchar] (20) NOT NULL,
    [自訂數值一] [float] NULL,
    [自訂數值二] [float] NULL,
    CONSTRAINT [PK_sysw001] PRIMARY KEY CLUSTERED ([日期] ASC, [股票代號] ASC)
) ON [PRIMARY]
GO
CREATE VIEW [dbo].[sysw001] WITH ENCRYPTION AS SELECT * FROM D06.dbo.sysw001
GO
