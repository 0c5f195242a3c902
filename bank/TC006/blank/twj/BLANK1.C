#include <stdio.h>

/* 统计字符串s中单词的个数，并把每个单词改写为首字母大写、其余字母小写 */
int fun(char *s)
{
    int i, n = 0, inword = 0;
    for (i = 0; s[i] != '\0'; i++)
    {
        if (s[i] == ' ')
        {
            inword = 0;
        }
        else if (inword == 0)
        {
            inword = 1;
/**********found**********/
            ___1___;
            if (s[i] >= 'a' && s[i] <= 'z')
/**********found**********/
                s[i] = ___2___;
        }
        else if (s[i] >= 'A' && s[i] <= 'Z')
        {
            s[i] = s[i] + 32;
        }
    }
/**********found**********/
    return ___3___;
}

int main(void)
{
    char s[81] = "hello WORLD  this is   C";
    int n;
    printf("Before: %s\n", s);
    n = fun(s);
    printf("After : %s\n", s);
    printf("Words : %d\n", n);
    return 0;
}
