#include <stdio.h>
#include <string.h>

/* 判断字符串s是否为回文，是则返回1，否则返回0 */
int fun(char *s)
{
    int i, j;
    i = 0;
/**********found**********/
    j = strlen(s);
    while (i < j)
    {
/**********found**********/
        if (s[i] == s[j])
            return 0;
        i++;
/**********found**********/
        j++;
    }
    return 1;
}

int main(void)
{
    char *str[5] = {"level", "abccba", "program", "a", "abcdcbx"};
    int k;
    for (k = 0; k < 5; k++)
    {
        if (fun(str[k]))
            printf("%-10s YES\n", str[k]);
        else
            printf("%-10s NO\n", str[k]);
    }
    return 0;
}
