; IFs nested, false and true, open and closed without partners
        IF      1
          IF    0
          DB    1
          ELSE
          DB    2
            IF  2
            DB  3
            ENDIF
          ENDIF
        ELSE
        DB      4
        ELSE
        ENDIF
        ENDIF
        ELSE
        IF      UNDEFINED
        IF      1 ! DB 5 ! ENDIF
        IF
        IF      1, 2
        INCLUDE part.inc
        END
;;PART;;
        ENDIF
        IF      0
